# The hardening of the release build (the programs that are installed and
# packaged): what Debian's `dpkg-buildflags` gives with
# DEB_BUILD_MAINT_OPTIONS=hardening=+all, so that the package is built as
# the platform builds its own:
#
#   -D_FORTIFY_SOURCE=2            checked string and memory functions
#   -fstack-protector-strong       stack canaries
#   -Wformat -Werror=format-security
#   -Wl,-z,relro -Wl,-z,now        relocations read-only, bound at start
#   PIE                            position-independent programs
#
# Only for the optimised configurations (Release, MinSizeRel): fortify needs
# the optimiser, and the test builds keep their own flags. The install test
# (tests/install/install_test.sh) checks the installed programs for each.
set(_hardened "$<CONFIG:Release,MinSizeRel>")
add_compile_definitions($<${_hardened}:_FORTIFY_SOURCE=2>)
add_compile_options($<${_hardened}:-fstack-protector-strong>
                    $<${_hardened}:-Wformat> $<${_hardened}:-Werror=format-security>)
add_link_options($<${_hardened}:LINKER:-z,relro> $<${_hardened}:LINKER:-z,now>)
include(CheckPIESupported)
check_pie_supported(LANGUAGES CXX)
set(CMAKE_POSITION_INDEPENDENT_CODE ON)
