# Warnings for every target of ours; errors when TEC_WERROR is on (CI).
function(tec_warnings target)
  target_compile_options(${target} PRIVATE -Wall -Wextra -Wpedantic $<$<CXX_COMPILER_ID:GNU>:-Wshadow=local>
                                           -Wnon-virtual-dtor -Wcast-qual -Wformat=2)
  if(TEC_WERROR)
    target_compile_options(${target} PRIVATE -Werror)
  endif()
endfunction()
