# The system's own pictures become constant byte arrays of the browser library
# (view/embedded_images.h). The files are made by make_images.py and checked in.
set(tarn_image_dir ${CMAKE_SOURCE_DIR}/resources/images)
set(tarn_image_pairs
  gSpriteSheetPng=${tarn_image_dir}/sprite_sheet.png
  gLogoPng=${tarn_image_dir}/logo.png
  gBasekeysJpg=${tarn_image_dir}/basekeys.jpg
  gBmindentJpg=${tarn_image_dir}/bmindent.jpg
  gBmseqJpg=${tarn_image_dir}/bmseq.jpg
  gBookmarksJpg=${tarn_image_dir}/bookmarks.jpg
  gDragexJpg=${tarn_image_dir}/dragex.jpg
  gDragiconJpg=${tarn_image_dir}/dragicon.jpg
  gHtileJpg=${tarn_image_dir}/htile.jpg
  gLogJpg=${tarn_image_dir}/log.jpg
  gLogoJpg=${tarn_image_dir}/logo.jpg)
set(tarn_image_files)
foreach(pair ${tarn_image_pairs})
  string(REGEX REPLACE "^[^=]*=" "" file ${pair})
  list(APPEND tarn_image_files ${file})
endforeach()
set(tarn_embedded ${CMAKE_BINARY_DIR}/generated/embedded_images.cpp)
add_custom_command(OUTPUT ${tarn_embedded}
  COMMAND python3 ${tarn_image_dir}/embed_images.py ${tarn_embedded} ${tarn_image_pairs}
  DEPENDS ${tarn_image_dir}/embed_images.py ${tarn_image_files}
  COMMENT "Embedding the built-in pictures")
target_sources(tarnlib PRIVATE ${tarn_embedded})
