# Checks that the shipped program holds no failure injection and no journal: none of their functions is defined in
# PROGRAM, while the layer's own code is (so that an unreadable or empty symbol table cannot pass). An unoptimized
# build keeps the empty inline stand-ins as weak symbols (W); an optimized one has not even those.
# cmake -DNM=nm -DPROGRAM=zu5 -P product_has_no_hooks.cmake
execute_process(COMMAND "${NM}" -C "${PROGRAM}" OUTPUT_VARIABLE symbols RESULT_VARIABLE result)
if(NOT result EQUAL 0)
  message(FATAL_ERROR "${NM} cannot read ${PROGRAM}")
endif()
if(NOT symbols MATCHES "compat::PostInputMessage\\(")
  message(FATAL_ERROR "${PROGRAM} does not hold the layer's core, so its symbols tell nothing")
endif()
foreach(hook InjectedFailure FailCall SetFailurePlan ResetFailures Journal JournalFreed JournalError ResetJournal)
  if(symbols MATCHES "[0-9a-f]+ [TtDdBb] compat::${hook}\\(")
    message(FATAL_ERROR "${PROGRAM} holds compat::${hook}, a test hook")
  endif()
endforeach()
