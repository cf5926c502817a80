# The utility's version, kept in one place: the project's version number.
#
# The window's caption and every --version show it as the utility has always
# written it, "V<major>.<minor>Z<patch in four digits>O" (1.4.104 is
# "V1.4Z0104O"); the Debian package and the AppStream metainfo use the plain
# number. device/version.h is generated from it, so no source file repeats it.
set(ZQ37_VERSION ${PROJECT_VERSION})
set(_patch "000${PROJECT_VERSION_PATCH}")
string(LENGTH "${_patch}" _length)
math(EXPR _from "${_length} - 4")
string(SUBSTRING "${_patch}" ${_from} 4 _patch)
set(ZQ37_VERSION_TEXT "V${PROJECT_VERSION_MAJOR}.${PROJECT_VERSION_MINOR}Z${_patch}O")
# The utility's name towards the desktop: the desktop entry, the icon and the
# AppStream metainfo are named after it, and the window gives it to the desktop.
set(ZQ37_APP_ID "com.kelmora.zq37util")
# The day this version was released, for the metainfo's release entry.
set(ZQ37_RELEASE_DATE "2026-12-16")
unset(_patch)
unset(_length)
unset(_from)
