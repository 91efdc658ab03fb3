#pragma once

// The functions of libjpeg (interface 62, libjpeg.so.62) that writing and
// reading JPEG pictures call, taken from the library the first time either
// is done (render/files/SharedLibrary.h).

#include <cstdio>  // jpeglib.h needs FILE and size_t declared first

#include <jpeglib.h>

#include <string>

static_assert(JPEG_LIB_VERSION == 62, "Korvane writes JPEG through libjpeg's interface 62");

namespace korvane {

struct TJpegLibrary {
  decltype(&::jpeg_std_error) StdError = nullptr;
  // What jpeg_create_compress and jpeg_create_decompress call, given
  // JPEG_LIB_VERSION and the struct's size.
  decltype(&::jpeg_CreateCompress) CreateCompress = nullptr;
  decltype(&::jpeg_set_defaults) SetDefaults = nullptr;
  decltype(&::jpeg_set_quality) SetQuality = nullptr;
  decltype(&::jpeg_start_compress) StartCompress = nullptr;
  decltype(&::jpeg_write_scanlines) WriteScanlines = nullptr;
  decltype(&::jpeg_finish_compress) FinishCompress = nullptr;
  decltype(&::jpeg_destroy_compress) DestroyCompress = nullptr;
  decltype(&::jpeg_CreateDecompress) CreateDecompress = nullptr;
  decltype(&::jpeg_mem_src) MemorySource = nullptr;
  decltype(&::jpeg_read_header) ReadHeader = nullptr;
  decltype(&::jpeg_calc_output_dimensions) CalculateOutputDimensions = nullptr;
  decltype(&::jpeg_start_decompress) StartDecompress = nullptr;
  decltype(&::jpeg_read_scanlines) ReadScanlines = nullptr;
  decltype(&::jpeg_finish_decompress) FinishDecompress = nullptr;
  decltype(&::jpeg_destroy_decompress) DestroyDecompress = nullptr;
  // Why libjpeg cannot be used; empty when every function was found.
  std::string Error;
};

// The table, loaded on the first call; the same one after.
const TJpegLibrary& JpegLibrary();

}  // namespace korvane
