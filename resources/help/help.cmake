# The help text is packed at build time into a constant of the browser library
# (app/help_text.h) from the source text help.txt.
set(tarn_help_dir ${CMAKE_SOURCE_DIR}/resources/help)
set(tarn_help_packed ${CMAKE_BINARY_DIR}/generated/help_text_packed.cpp)
add_custom_command(OUTPUT ${tarn_help_packed}
  COMMAND python3 ${tarn_help_dir}/pack_help.py ${tarn_help_packed} ${tarn_help_dir}/help.txt
  DEPENDS ${tarn_help_dir}/pack_help.py ${tarn_help_dir}/help.txt
  COMMENT "Packing the help text")
target_sources(tarnlib PRIVATE ${tarn_help_packed})
