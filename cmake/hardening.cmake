# Hardening of every MinGW-built executable. The stack protector's run-time library comes in
# statically through -static (the executables import only system DLLs); the PE flags are
# set explicitly rather than left to the linker's defaults.
add_compile_options(-fstack-protector-strong)
add_link_options(-fstack-protector-strong
                 # ASLR, DEP, and no compatibility shims for terminal-server sessions.
                 -Wl,--dynamicbase,--nxcompat,--tsaware)
if(CMAKE_SIZEOF_VOID_P EQUAL 8)
  # ASLR over the whole 64-bit address space.
  add_link_options(-Wl,--high-entropy-va)
else()
  # The 32-bit build may use addresses above 2 GB (4 GB under a 64-bit Windows).
  add_link_options(-Wl,--large-address-aware)
endif()
