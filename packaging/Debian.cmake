# Debian's packages of Vantrel, one CPack component each, split and named as
# Debian splits its speech engines. Built by scripts/package.sh: the system
# layout (/usr, /etc, the multiarch library folder), Debian's compiler flags,
# debug symbols for the -dbgsym packages and no update check.
set(CPACK_GENERATOR DEB)
set(CPACK_DEB_COMPONENT_INSTALL ON)
set(CPACK_COMPONENTS_ALL vantrel libvantrel1 libvantrel-dev speech-dispatcher-vantrel)
set(CPACK_PACKAGE_NAME vantrel)
set(CPACK_PACKAGE_VENDOR "Vantrel Developers")
set(CPACK_PACKAGE_CONTACT "Vantrel Developers <dev@${VANTREL_SITE_HOST}>")
set(CPACK_PACKAGING_INSTALL_PREFIX ${CMAKE_INSTALL_PREFIX})
set(CPACK_INSTALL_DEFAULT_DIRECTORY_PERMISSIONS
    OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ GROUP_EXECUTE WORLD_READ WORLD_EXECUTE)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SOURCE vantrel)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_HOMEPAGE "https://${VANTREL_SITE_HOST}/apps/vantrel/")
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
# The module's library, as staged for its own package beside the module's.
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS_PRIVATE_DIRS ../libvantrel1${CMAKE_INSTALL_FULL_LIBDIR})
# Stripped programs; their debug symbols in NAME-dbgsym packages.
set(CPACK_DEBIAN_DEBUGINFO_PACKAGE ON)
set(VANTREL_EXACT_VERSION "(= ${PROJECT_VERSION})")

# The window and the command line.
set(CPACK_DEBIAN_VANTREL_PACKAGE_NAME vantrel)
set(CPACK_DEBIAN_VANTREL_PACKAGE_SECTION sound)
# Loaded at run time, so invisible to shlibdeps: Qt's platform plugins, the
# SVG icon engine, the monospaced font of the window, and libpulse-simple (in
# libpulse0) with which --say plays.
set(CPACK_DEBIAN_VANTREL_PACKAGE_DEPENDS "qt6-qpa-plugins, libqt6svg6, fonts-dejavu-core, libpulse0")
set(CPACK_DEBIAN_VANTREL_PACKAGE_RECOMMENDS "pulseaudio | pipewire-pulse")
set(CPACK_DEBIAN_VANTREL_DESCRIPTION "text-to-speech with a completely synthetic voice
Vantrel turns English text into speech with a rule-based formant
synthesiser: no recordings and no trained model. Numbers are read out,
acronyms are spelled, and fourteen voice parameters, twelve stock voices
and your own saved voices shape a characterful robot voice.
.
This package holds the window, in a green-phosphor CRT look with a live
oscilloscope, and the command line for scripts: phonemes, WAV files and
pictures of the window.")

# The C library, named after its soname. Saved voices are read by the
# preferences module of the window's package when that is installed; stock
# voices need nothing else.
set(CPACK_DEBIAN_LIBVANTREL1_PACKAGE_NAME libvantrel1)
set(CPACK_DEBIAN_LIBVANTREL1_PACKAGE_SECTION libs)
set(CPACK_DEBIAN_LIBVANTREL1_PACKAGE_SUGGESTS vantrel)
# Programs built against it depend on the version that has every function
# they call (symbols), or on this version (shlibs, which Debian asks for
# beside it); dpkg runs ldconfig once for all libraries through its trigger.
file(WRITE ${CMAKE_BINARY_DIR}/debian/libvantrel1/shlibs "libvantrel 1 libvantrel1 (>= ${PROJECT_VERSION})\n")
foreach(control symbols triggers)
  configure_file(${CMAKE_CURRENT_LIST_DIR}/debian/libvantrel1.${control}
                 ${CMAKE_BINARY_DIR}/debian/libvantrel1/${control} COPYONLY)
endforeach()
set(CPACK_DEBIAN_LIBVANTREL1_PACKAGE_CONTROL_EXTRA
    "${CMAKE_BINARY_DIR}/debian/libvantrel1/shlibs;${CMAKE_BINARY_DIR}/debian/libvantrel1/symbols"
    "${CMAKE_BINARY_DIR}/debian/libvantrel1/triggers")
set(CPACK_DEBIAN_LIBVANTREL1_DESCRIPTION "Vantrel speech synthesis library
The C library behind Vantrel's completely synthetic voice, for programs
that speak. It streams 16-bit audio at 44.1 kHz in chunks together with
the places of sentences, words and SSML marks, takes rate, pitch and
volume on top of a voice, and stops on demand from any thread.
.
It speaks with twelve stock voices, and with the voices saved in the
Vantrel window where the vantrel package is installed.")

set(CPACK_DEBIAN_LIBVANTREL-DEV_PACKAGE_NAME libvantrel-dev)
set(CPACK_DEBIAN_LIBVANTREL-DEV_PACKAGE_SECTION libdevel)
set(CPACK_DEBIAN_LIBVANTREL-DEV_PACKAGE_DEPENDS "libvantrel1 ${VANTREL_EXACT_VERSION}")
set(CPACK_DEBIAN_LIBVANTREL-DEV_DESCRIPTION "Vantrel speech synthesis library (development files)
The header vantrel.h, the pkg-config file vantrel.pc and the link library
for building C and C++ programs that speak with Vantrel's completely
synthetic voice, and an example program that writes a WAV file.")

set(CPACK_DEBIAN_SPEECH-DISPATCHER-VANTREL_PACKAGE_NAME speech-dispatcher-vantrel)
set(CPACK_DEBIAN_SPEECH-DISPATCHER-VANTREL_PACKAGE_SECTION sound)
set(CPACK_DEBIAN_SPEECH-DISPATCHER-VANTREL_PACKAGE_DEPENDS "libvantrel1 ${VANTREL_EXACT_VERSION}, speech-dispatcher")
set(CPACK_DEBIAN_SPEECH-DISPATCHER-VANTREL_PACKAGE_ENHANCES speech-dispatcher)
file(WRITE ${CMAKE_BINARY_DIR}/debian/speech-dispatcher-vantrel/conffiles "${VANTREL_SPEECHD_CONFIG}\n")
set(CPACK_DEBIAN_SPEECH-DISPATCHER-VANTREL_PACKAGE_CONTROL_EXTRA
    "${CMAKE_BINARY_DIR}/debian/speech-dispatcher-vantrel/conffiles")
set(CPACK_DEBIAN_SPEECH-DISPATCHER-VANTREL_DESCRIPTION "Speech Dispatcher module for the Vantrel synthesiser
With this module every program that speaks through Speech Dispatcher (the
Orca screen reader, the browsers' Web Speech, the desktops' read-aloud,
spd-say) can speak with Vantrel's completely synthetic voices, at up to
about 850 words a minute.
.
Choose it with spd-say -o vantrel, in Orca's voice settings, or as
DefaultModule in speechd.conf.")

# Checked by cpack itself: packages from a tree configured for another
# layout, or with the update check, are refused.
set(CPACK_VANTREL_INSTALL_PREFIX ${CMAKE_INSTALL_PREFIX})
set(CPACK_VANTREL_UPDATE_CHECK ${VANTREL_UPDATE_CHECK})
set(CPACK_PROJECT_CONFIG_FILE ${CMAKE_CURRENT_LIST_DIR}/CPackChecks.cmake)
set(CPACK_POST_BUILD_SCRIPTS ${CMAKE_CURRENT_LIST_DIR}/FinishPackages.cmake)
include(CPack)
