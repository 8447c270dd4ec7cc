# The notation and diagram drawings carry their own fonts, so a picture comes out the same
# on every machine: DejaVu Sans (book and bold) and DejaVu Sans Mono from Debian's
# fonts-dejavu-core are copied into the build and compiled into the library as a Qt resource.
set(_font_dir /usr/share/fonts/truetype/dejavu)
set(_out ${CMAKE_CURRENT_BINARY_DIR}/notation_fonts)
foreach(_font DejaVuSans.ttf DejaVuSansMono.ttf DejaVuSans-Bold.ttf)
  if(NOT EXISTS ${_font_dir}/${_font})
    message(FATAL_ERROR "${_font_dir}/${_font} is missing: install fonts-dejavu-core (scripts/install-deps)")
  endif()
  configure_file(${_font_dir}/${_font} ${_out}/${_font} COPYONLY)
endforeach()
file(WRITE ${_out}/notation_fonts.qrc.in
"<RCC>
  <qresource prefix=\"/batterlo/fonts\">
    <file>DejaVuSans.ttf</file>
    <file>DejaVuSansMono.ttf</file>
    <file>DejaVuSans-Bold.ttf</file>
  </qresource>
</RCC>
")
configure_file(${_out}/notation_fonts.qrc.in ${_out}/notation_fonts.qrc COPYONLY)
# Stored uncompressed: the font database then reads the faces in place.
veltrane_resources(batterlo ${_out}/notation_fonts.qrc OPTIONS --no-compress)
