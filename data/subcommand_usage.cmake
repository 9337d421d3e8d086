# Writes OUT, the help2man section COMMANDS: the usage each headless command
# gives of itself (run alone, or "station --help"), with what it does.
#   cmake -DPROGRAM=path/to/glacitype -DOUT=commands.h2m -P subcommand_usage.cmake
set(commands
  "send|Writes exactly what the sound card plays after Tx ON with TEXT in the transmit box."
  "ident|Writes the Morse identification as the tone path plays it."
  "analyse|Writes one store.dat record per complete block of an 11025 Hz mono 16-bit WAV file."
  "render|Draws the recording viewer's picture of a store.dat file as a PNG file."
  "grab|Writes grab pictures of a WAV file or a sound device as the window takes them."
  "station|Runs the unattended station with no window.")
set(text "[COMMANDS]\nEach exits 0 on success and 2 on bad input, with one line on standard error.\n")
foreach(entry ${commands})
  string(REPLACE "|" ";" fields "${entry}")
  list(GET fields 0 name)
  list(GET fields 1 what)
  set(args ${name})
  if(name STREQUAL "station")
    list(APPEND args --help)
  endif()
  execute_process(COMMAND ${PROGRAM} ${args} OUTPUT_VARIABLE out ERROR_VARIABLE err)
  string(REGEX MATCH "usage: ([^\n]*)" found "${out}${err}")
  if(NOT found)
    message(FATAL_ERROR "${PROGRAM} ${args} gave no usage line")
  endif()
  string(REPLACE "-" "\\-" usage "${CMAKE_MATCH_1}")
  string(APPEND text ".TP\n.B ${usage}\n${what}\n")
endforeach()
file(WRITE ${OUT} "${text}")
