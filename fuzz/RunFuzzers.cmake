# Helpers for the script that fuzz-run generates (cmake -P). Expects
# FUZZ_SECONDS and FUZZ_WORK_DIR (the build directory).

set(KORVANE_FUZZ_FAILED "")

# Runs one fuzzer for FUZZ_SECONDS on FUZZ_WORK_DIR/corpus/<name>, seeded
# from Seeds; crash, leak and timeout inputs go to FUZZ_WORK_DIR/artifacts/
# as <name>-crash-<sha1> and the like. Extra arguments go to the fuzzer.
function(korvane_run_fuzzer Name Executable Seeds)
  set(corpus "${FUZZ_WORK_DIR}/corpus/${Name}")
  set(artifacts "${FUZZ_WORK_DIR}/artifacts")
  file(MAKE_DIRECTORY "${corpus}" "${artifacts}")
  file(COPY "${Seeds}/" DESTINATION "${corpus}")
  message(STATUS "fuzz: ${Name} for ${FUZZ_SECONDS} s")
  execute_process(
    COMMAND "${Executable}" -max_total_time=${FUZZ_SECONDS} -timeout=10 -rss_limit_mb=2048
            -print_final_stats=1 "-artifact_prefix=${artifacts}/${Name}-" ${ARGN} "${corpus}"
    RESULT_VARIABLE result)
  if(NOT result EQUAL 0)
    message(STATUS "fuzz: ${Name} failed (${result}); see ${artifacts}")
    set(KORVANE_FUZZ_FAILED ${KORVANE_FUZZ_FAILED} ${Name} PARENT_SCOPE)
  endif()
endfunction()

function(korvane_fuzz_summary)
  if(KORVANE_FUZZ_FAILED)
    message(FATAL_ERROR "fuzz: failed: ${KORVANE_FUZZ_FAILED}")
  endif()
  message(STATUS "fuzz: every fuzzer ran ${FUZZ_SECONDS} s without a finding")
endfunction()
