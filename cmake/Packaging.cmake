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

# The shared libraries come from dpkg-shlibdeps; what the program only loads at run time is
# listed here: libcurl and libcanberra, opened at their first use rather than linked (7.85
# is the first libcurl with the protocol list the client sets), the Qt Quick modules its
# views load (those packages do not pull in one another), the fonts for the Chinese texts
# and the symbols, and the sound theme its event sounds name.
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_DEPENDS
  "libcurl4 (>= 7.85.0), libcanberra0 (>= 0.2), qml6-module-qtqml, qml6-module-qtqml-workerscript, qml6-module-qtquick, qml6-module-qtquick-controls, qml6-module-qtquick-templates, qml6-module-qtquick-layouts, qml6-module-qtquick-shapes, fonts-noto-cjk, fonts-material-design-icons-iconfont, sound-theme-freedesktop")
# Sounds through the desktop's audio server, Wayland sessions, the session bus the control
# commands and the single-instance check use, and the display-off fallback of screen lock.
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS
  "libcanberra-pulse, qt6-wayland, default-dbus-session-bus | dbus-session-bus, x11-xserver-utils")
set(CPACK_DEBIAN_PACKAGE_SUGGESTS "gnome-shell-extension-appindicator, qt6-image-formats-plugins")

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
