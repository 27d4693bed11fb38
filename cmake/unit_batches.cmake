# Compiling sources several to a unit: each source of the program pays for the
# same heavy headers and templates (the standard library's, fmt, the JSON
# library), so one unit of eight takes about a third of the processor time of
# eight apart, which is most of a build on a machine with an empty compiler
# cache. A source's file-local helpers then share a unit with its neighbours'
# and must not clash with theirs: name them for their own file.

# The program's sources that are compiled alone: the runtime's throw hook and
# the crash report (which set up the stack-trace library before its headers),
# the per-frame pixel loops built with their own optimiser flags, and the
# sources that open the window or call its toolkit and web engine (a unit
# holding one of them would make the command tool, which never opens the
# window, load them).
set(LUMARRO_OWN_UNITS
  "/src/(core/(throw_trace|panic)|render/(still_camera|frame_fade)|platform/(window_host|dropped_files)|app/run_app)\\.cpp$")

#   lumarro_unit_batches(OUT_VAR NAME ROOT SIZE SOURCE...)
#
# writes ${CMAKE_CURRENT_BINARY_DIR}/batches/<NAME>_<n>.cpp, each including up
# to SIZE of the sources (absolute paths below ROOT), and sets OUT_VAR to the
# list of those units. A unit includes its sources by their paths below ROOT,
# which must be on the include path of the target that compiles it: the unit's
# text is then the same in every checkout, and the compiler cache shares its
# object between clones. A unit is rewritten only when its text changes, so an
# unchanged unit is not compiled again after a new configure.
function(lumarro_unit_batches out_var name root size)
  set(sources ${ARGN})
  list(SORT sources)
  list(LENGTH sources left)
  set(batches)
  set(text "")
  set(count 0)
  set(number 0)
  foreach(source IN LISTS sources)
    file(RELATIVE_PATH relative ${root} ${source})
    string(APPEND text "#include \"${relative}\"\n")
    math(EXPR count "${count} + 1")
    math(EXPR left "${left} - 1")
    if(count EQUAL size OR left EQUAL 0)
      set(batch ${CMAKE_CURRENT_BINARY_DIR}/batches/${name}_${number}.cpp)
      file(CONFIGURE OUTPUT ${batch} CONTENT "${text}" @ONLY)
      list(APPEND batches ${batch})
      set(text "")
      set(count 0)
      math(EXPR number "${number} + 1")
    endif()
  endforeach()
  set(${out_var} ${batches} PARENT_SCOPE)
endfunction()
