# The Debian package (scripts/package builds it with cpack from the release tree).
set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME davezor)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_VENDOR "The Davezor developers")
set(CPACK_PACKAGE_CONTACT "The Davezor developers <dev@davezor.com>")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_COMPRESSION_TYPE xz)
set(CPACK_DEBIAN_PACKAGE_SECTION utils)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_CONTROL_STRICT_PERMISSION ON)
set(CPACK_DEBIAN_PACKAGE_HOMEPAGE "https://davezor.com/")

# The shared libraries come from dpkg-shlibdeps; what the program only loads at run time is
# listed here: libcurl and libcanberra, opened at their first use rather than linked (7.85
# is the first libcurl with the protocol list the client sets), the Qt Quick modules its
# views load (those packages do not pull in one another), a font for the Chinese and
# Japanese texts (the small one first: a desktop that has any of them gets nothing more),
# the symbols' font, and the sound theme its event sounds name. Debian 13 moved Qt's SVG
# plugins, which draw the icons, into a package of their own.
set(DAVEZOR_DEB_DEPENDS
  "libcurl4 (>= 7.85.0), libcanberra0 (>= 0.2), qml6-module-qtqml, qml6-module-qtqml-workerscript, qml6-module-qtquick, qml6-module-qtquick-controls, qml6-module-qtquick-templates, qml6-module-qtquick-layouts, qml6-module-qtquick-shapes, fonts-wqy-microhei | fonts-noto-cjk | fonts-wqy-zenhei, fonts-material-design-icons-iconfont, sound-theme-freedesktop")
set(DAVEZOR_DEB_RELEASE 12)
if(EXISTS /etc/os-release)
  file(STRINGS /etc/os-release DAVEZOR_OS_VERSION REGEX "^VERSION_ID=")
  if(DAVEZOR_OS_VERSION MATCHES "\"?([0-9]+)")
    set(DAVEZOR_DEB_RELEASE ${CMAKE_MATCH_1})
  endif()
endif()
if(DAVEZOR_DEB_RELEASE GREATER_EQUAL 13)
  string(APPEND DAVEZOR_DEB_DEPENDS ", qt6-svg-plugins")
endif()
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_DEPENDS "${DAVEZOR_DEB_DEPENDS}")
# Wayland sessions, and the session bus the control commands and the single-instance check
# use. A desktop has a sound server with libcanberra's backend for it, and the X tools the
# display-off fallback of screen lock runs; on a bare system they are suggestions only
# (the audio server alone would be a few hundred megabytes).
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS "qt6-wayland, default-dbus-session-bus | dbus-session-bus")
set(CPACK_DEBIAN_PACKAGE_SUGGESTS
  "gnome-shell-extension-appindicator, libcanberra-pulse, x11-xserver-utils, qt6-image-formats-plugins")

set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "break reminder for the system tray")
# The synopsis is the summary above; this is the extended description.
set(CPACK_DEBIAN_PACKAGE_DESCRIPTION "Davezor protects your eyes and posture during long screen work. It sits in
the system tray and runs a rhythm of focus periods and short breaks (20
minutes and 20 seconds by default, after the 20-20-20 rule), with optional
long breaks, a heads-up before each break and a full-screen break view on
every screen.
.
It pauses by itself during calls, while a video plays or the screen is
recorded, in full-screen applications and while you are away, and keeps
daily statistics of focus and break time. The interface is in Simplified
Chinese, English, German, French, Japanese and Spanish.
.
On GNOME, tray items need the AppIndicator extension.")

set(CPACK_PRE_BUILD_SCRIPTS ${CMAKE_CURRENT_LIST_DIR}/StripNotes.cmake)

include(CPack)
