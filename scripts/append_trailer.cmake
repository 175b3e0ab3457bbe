# Appends a zero payload trailer (four zero bytes) to the freshly linked runtime
# executable, so that the plain runtime knows for certain it carries no program.
execute_process(COMMAND sh -c "printf '\\000\\000\\000\\000' >> \"$0\"" "${FILE}" RESULT_VARIABLE rc)
if(NOT rc EQUAL 0)
  message(FATAL_ERROR "could not append the payload trailer to ${FILE}")
endif()
