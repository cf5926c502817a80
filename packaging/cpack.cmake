# The Debian package, built by CPack (scripts/package):
# build-package/zq37-utility_<version>_amd64.deb.
#
# Its run-time dependencies are the libraries the programs link (found by
# dpkg-shlibdeps), Qt's platform plugins (which the Qt libraries only
# recommend, and without which the window cannot open) and gpsbabel (GPX and
# KML are written by it). The package has no maintainer scripts: installing it
# adds its files and changes nothing else on the system.
set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME ${ZQ37_PACKAGE_NAME})
set(CPACK_PACKAGE_VERSION ${ZQ37_VERSION})
set(CPACK_PACKAGE_VENDOR KELMORA)
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "utility for the ZQ37 GPS watch: logs, exports, settings")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_MAINTAINER "ZQ37 Utility developers")
set(CPACK_DEBIAN_PACKAGE_SECTION utils)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_DEPENDS "qt6-qpa-plugins, gpsbabel")
# zq37 opens files and map links with xdg-open.
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS "xdg-utils")
# CPack puts the summary above this as the description's first line.
set(CPACK_DEBIAN_PACKAGE_DESCRIPTION
    "ZQ37 Utility talks to the ZQ37 GPS watch over its USB serial port. It shows
the watch's identity, downloads its point log into SBP files and clears it,
turns logs into NMEA, PLT, CSV, GPX and KML, changes the watch's settings and
user name, and reads and clears its ten best speeds.
.
The package holds the window (zq37util), the command-line tool (zq37) and a
simulated watch for trying both without a watch (zq37-sim).")
set(CPACK_DEBIAN_PACKAGE_CONTROL_STRICT_PERMISSION ON)
include(CPack)
