# Hardening with the flags Debian's dpkg-buildflags gives its own packages with hardening=+all:
# a position-independent executable, the stack protector and stack-clash probes, control-flow
# protection, a read-only relocation table bound at start-up, and in the optimised builds
# (release, package) fortified libc calls, which need the optimiser. Include before any target
# is made.
include(CheckCXXCompilerFlag)
include(CheckPIESupported)

check_pie_supported(LANGUAGES CXX)
if(CMAKE_CXX_LINK_PIE_SUPPORTED)
    set(CMAKE_POSITION_INDEPENDENT_CODE ON)
endif()

add_compile_options(-fstack-protector-strong)
foreach(flag -fstack-clash-protection -fcf-protection)
    string(MAKE_C_IDENTIFIER "PELUMO_HAS${flag}" known)
    check_cxx_compiler_flag(${flag} ${known})
    if(${known})
        add_compile_options(${flag})
    endif()
endforeach()
add_link_options(LINKER:-z,relro LINKER:-z,now)

# A compiler that defines _FORTIFY_SOURCE itself would warn (as an error) at a second definition.
add_compile_options(
    "$<$<CONFIG:Release,RelWithDebInfo,MinSizeRel>:-U_FORTIFY_SOURCE;-D_FORTIFY_SOURCE=2>")
