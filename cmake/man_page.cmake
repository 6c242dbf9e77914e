# Writes the manual page that the program prints from its own option table, gzipped as
# Debian installs manual pages. Run with -DPROGRAM=... -DOUTPUT=....gz
execute_process(COMMAND "${PROGRAM}" --man-page OUTPUT_FILE "${OUTPUT}.tmp" RESULT_VARIABLE rc)
if(NOT rc EQUAL 0)
    message(FATAL_ERROR "${PROGRAM} --man-page failed: ${rc}")
endif()
execute_process(COMMAND gzip -9nc "${OUTPUT}.tmp" OUTPUT_FILE "${OUTPUT}" RESULT_VARIABLE rc)
if(NOT rc EQUAL 0)
    message(FATAL_ERROR "gzip failed: ${rc}")
endif()
file(REMOVE "${OUTPUT}.tmp")
