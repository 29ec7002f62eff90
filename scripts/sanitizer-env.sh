# Sourced by scripts/test.sh and scripts/fuzz.sh: how the sanitizers report. Every fault
# ends the program; leaks inside Qt and the system's libraries are suppressed by name in
# tests/lsan.supp.
top=${top:?}
export ASAN_OPTIONS=detect_leaks=1:abort_on_error=1:check_initialization_order=1:detect_stack_use_after_return=1
export UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1
export LSAN_OPTIONS=suppressions=$top/tests/lsan.supp:print_suppressions=0
