/*
 * Three fixed tables of program identifiers, each a function-local static returned by const
 * reference, so all callers share one set per kind.
 */
#include "platform/ApplicationSets.h"

namespace davezor {

const IdentifierSet& meetingBundleIDs() {
    // One form cannot be derived from the other: teams-for-linux has hyphens where its Flatpak id
    // has underscores, so both must be listed.
    static const IdentifierSet ids{
        "us.zoom.Zoom",
        "zoom",
        "com.microsoft.Teams",
        "teams-for-linux",
        "com.github.IsmaelMartinez.teams_for_linux",
        "com.cisco.webex",
        "webex",
        "com.skype.Client",
        "skypeforlinux",
        "com.tencent.wemeet",
        "wemeetapp",
    };
    return ids;
}

const IdentifierSet& videoBundleIDs() {
    static const IdentifierSet ids{
        "org.videolan.VLC",
        "vlc",
        "io.mpv.Mpv",
        "mpv",
        "org.gnome.Totem",
        "totem",
        "io.github.celluloid_player.Celluloid",
        "celluloid",
        "org.kde.haruna",
        "haruna",
        "info.smplayer.SMPlayer",
        "smplayer",
    };
    return ids;
}

const IdentifierSet& screenRecordingBundleIDs() {
    // vokoscreenNG and kazam have a single spelling here, so either program reported under another
    // identifier does not match.
    static const IdentifierSet ids{
        "com.obsproject.Studio",
        "obs",
        "com.uploadedlobster.peek",
        "peek",
        "io.github.seadve.Kooha",
        "kooha",
        "com.maartenbaert.simplescreenrecorder",
        "simplescreenrecorder",
        "vokoscreenNG",
        "com.dec05eba.gpu_screen_recorder",
        "gpu-screen-recorder",
        "kazam",
    };
    return ids;
}

}  // namespace davezor
