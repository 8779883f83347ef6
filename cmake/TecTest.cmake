# tec_add_test(<name> SOURCES <files...> [LIBS <targets...>] [LABEL <label>] [TIMEOUT <s>])
#
# Builds one Qt Test program and registers it with CTest. Every test runs under the offscreen
# platform with a fresh temporary HOME (and XDG folders below it), so no test touches the
# user's own settings, autostart entries or installation.
function(tec_add_test name)
  cmake_parse_arguments(T "" "LABEL;TIMEOUT" "SOURCES;LIBS" ${ARGN})
  add_executable(${name} ${T_SOURCES})
  target_link_libraries(${name} PRIVATE Qt6::Test ${T_LIBS})
  tec_warnings(${name})
  if(NOT T_LABEL)
    set(T_LABEL unit)
  endif()
  if(NOT T_TIMEOUT)
    set(T_TIMEOUT 300)
  endif()
  set(environment "QT_QPA_PLATFORM=offscreen;TEC_SOURCE_DIR=${PROJECT_SOURCE_DIR};TEC_BINARY_DIR=${PROJECT_BINARY_DIR}")
  if(TEC_SANITIZE)
    # Instrumented programs run several times slower. Every finding, leaks included, ends the
    # program with an error; the few leaks lsan.supp accepts are matched by the test function
    # that causes them (see there).
    math(EXPR T_TIMEOUT "${T_TIMEOUT} * 4")
    list(APPEND environment
         "ASAN_OPTIONS=detect_leaks=1:halt_on_error=1:check_initialization_order=1:strict_init_order=1:detect_stack_use_after_return=1"
         "LSAN_OPTIONS=suppressions=${PROJECT_SOURCE_DIR}/cmake/lsan.supp:print_suppressions=0"
         "UBSAN_OPTIONS=halt_on_error=1:print_stacktrace=1")
  endif()
  add_test(NAME ${name} COMMAND ${PROJECT_SOURCE_DIR}/cmake/run-test.sh $<TARGET_FILE:${name}>)
  set_tests_properties(${name} PROPERTIES LABELS "${T_LABEL}" TIMEOUT ${T_TIMEOUT}
                       ENVIRONMENT "${environment}")
endfunction()
