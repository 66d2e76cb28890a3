# One Debian package for the suite: what `cmake --install` lays out, under
# /usr. The libraries the programs link come from dpkg-shlibdeps; what they
# load at run time without linking it is named here.
include(GNUInstallDirs)

# The version is the player's latest release in its metainfo.
file(STRINGS ${CMAKE_SOURCE_DIR}/desktop/org.zelko.Zelvora.metainfo.xml ZELKO_RELEASE_LINE
  REGEX "<release version=" LIMIT_COUNT 1)
string(REGEX REPLACE ".*<release version=\"([^\"]+)\".*" "\\1" ZELKO_VERSION "${ZELKO_RELEASE_LINE}")

set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME zelko)
set(CPACK_PACKAGE_VERSION ${ZELKO_VERSION})
set(CPACK_PACKAGE_VENDOR Zelko)
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "skinned media player, disk cleaner and net player bar")
set(CPACK_PACKAGE_DESCRIPTION "Zelko is a suite of three skinned desktop programs that share one look: \
the media player Zelvora, which plays one audio or video file at a time, follows the system volume \
and answers the desktop's media keys; the disk cleaner Brenvik, which finds, sizes and deletes junk \
files; and the net player bar Nimbrel, which docks at the top of the screen.")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_MAINTAINER "Zelko developers <zelko@example.org>")
set(CPACK_DEBIAN_PACKAGE_SECTION video)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)

# Loaded at run time, so invisible to shlibdeps: the media engine's plugins
# (playback, the video and GL sinks, the sound server, MIDI with its sound
# font), the Chinese faces the forms name, Qt's Chinese texts, its X11 and
# picture plugins. (The browser engine's helper comes with its library.)
set(ZELKO_RUNTIME_DEPENDS
  gstreamer1.0-plugins-base gstreamer1.0-plugins-good gstreamer1.0-plugins-bad
  gstreamer1.0-plugins-ugly gstreamer1.0-libav gstreamer1.0-x gstreamer1.0-gl
  gstreamer1.0-pulseaudio "timgm6mb-soundfont | fluid-soundfont-gm"
  fonts-wqy-microhei fonts-wqy-zenhei
  qt6-translations-l10n qt6-qpa-plugins libqt6svg6)
string(REPLACE ";" ", " CPACK_DEBIAN_PACKAGE_DEPENDS "${ZELKO_RUNTIME_DEPENDS}")
# The sound server, and the volume control the player's button starts.
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS "pulseaudio | pipewire-pulse, pavucontrol")

# Packaging takes what is built; `deb` builds the programs first, not the tests.
set(CMAKE_SKIP_INSTALL_ALL_DEPENDENCY ON)
include(CPack)
# Added once `programs` exists, and after it has collected its targets.
function(zelko_add_deb_target)
  add_custom_target(deb
    COMMAND ${CMAKE_CPACK_COMMAND} -G DEB --config ${CMAKE_BINARY_DIR}/CPackConfig.cmake
    WORKING_DIRECTORY ${CMAKE_BINARY_DIR}
    COMMENT "Packing the suite into a .deb"
    VERBATIM)
  add_dependencies(deb programs)
endfunction()
cmake_language(DEFER DIRECTORY ${CMAKE_SOURCE_DIR} CALL zelko_add_deb_target)
