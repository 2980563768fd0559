/*
 * Defines the class's static installed-decoder pointer, which starts as null.
 */
#include "tags/PictureDecoder.h"

const PictureDecoder* PictureDecoder::s_installed = nullptr;
