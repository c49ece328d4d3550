# Build-time packing: stages the document's files and the host's own assets,
# then compiles them into a zlib-compressed GResource as C source. Run on
# every build (the document's file names are only known once it is built);
# the output is replaced only when its content changes.
#
# Inputs: DOC_DIR, HOST_DIR, STAGE, OUT_C, GLIB_COMPILE_RESOURCES.
cmake_minimum_required(VERSION 3.25)

if(NOT EXISTS "${DOC_DIR}/index.html")
  message(FATAL_ERROR "No index.html in ${DOC_DIR}: the document was not built")
endif()

file(REMOVE_RECURSE "${STAGE}")
file(MAKE_DIRECTORY "${STAGE}/document" "${STAGE}/host/icons")
file(COPY "${DOC_DIR}/" DESTINATION "${STAGE}/document")
file(COPY "${HOST_DIR}/invoke.js" DESTINATION "${STAGE}/host")
foreach(size 32 128 256)
  file(COPY_FILE "${HOST_DIR}/icons/org.kinloom.Kinloom-${size}.png" "${STAGE}/host/icons/${size}.png")
endforeach()

function(xml_escape text out)
  string(REPLACE "&" "&amp;" text "${text}")
  string(REPLACE "<" "&lt;" text "${text}")
  string(REPLACE ">" "&gt;" text "${text}")
  string(REPLACE "\"" "&quot;" text "${text}")
  set(${out} "${text}" PARENT_SCOPE)
endfunction()

set(xml "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<gresources>\n")
foreach(part document host)
  string(APPEND xml "  <gresource prefix=\"/org/kinloom/Kinloom/${part}\">\n")
  file(GLOB_RECURSE files LIST_DIRECTORIES false RELATIVE "${STAGE}/${part}" "${STAGE}/${part}/*")
  list(SORT files)
  foreach(file IN LISTS files)
    xml_escape("${file}" name)
    # PNGs are already compressed; everything else is text and shrinks well.
    if(file MATCHES "\\.png$")
      string(APPEND xml "    <file alias=\"${name}\">${part}/${name}</file>\n")
    else()
      string(APPEND xml "    <file compressed=\"true\" alias=\"${name}\">${part}/${name}</file>\n")
    endif()
  endforeach()
  string(APPEND xml "  </gresource>\n")
endforeach()
string(APPEND xml "</gresources>\n")
file(WRITE "${STAGE}/packed.gresource.xml" "${xml}")

execute_process(
  COMMAND "${GLIB_COMPILE_RESOURCES}" --target=${OUT_C}.new --sourcedir=${STAGE} --generate-source
          --manual-register --c-name=kinloom_packed "${STAGE}/packed.gresource.xml"
  RESULT_VARIABLE status)
if(NOT status EQUAL 0)
  message(FATAL_ERROR "glib-compile-resources failed (${status})")
endif()
file(COPY_FILE "${OUT_C}.new" "${OUT_C}" ONLY_IF_DIFFERENT)
file(REMOVE "${OUT_C}.new")
