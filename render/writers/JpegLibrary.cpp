/*
 * Fills one table of function pointers from the shared library on first use and hands that same
 * table to later callers. A pointer whose lookup failed is null, so callers must find Error empty
 * before calling through the table.
 */
#include "JpegLibrary.h"

#include "render/files/SharedLibrary.h"

namespace korvane {

namespace {

TJpegLibrary LoadJpegLibrary() {
  static TSharedLibrary library("libjpeg.so.62", "libjpeg62-turbo");
  TJpegLibrary j;
  library.Resolve("jpeg_std_error", j.StdError);
  library.Resolve("jpeg_CreateCompress", j.CreateCompress);
  library.Resolve("jpeg_set_defaults", j.SetDefaults);
  library.Resolve("jpeg_set_quality", j.SetQuality);
  library.Resolve("jpeg_start_compress", j.StartCompress);
  library.Resolve("jpeg_write_scanlines", j.WriteScanlines);
  library.Resolve("jpeg_finish_compress", j.FinishCompress);
  library.Resolve("jpeg_destroy_compress", j.DestroyCompress);
  library.Resolve("jpeg_CreateDecompress", j.CreateDecompress);
  library.Resolve("jpeg_mem_src", j.MemorySource);
  library.Resolve("jpeg_read_header", j.ReadHeader);
  library.Resolve("jpeg_calc_output_dimensions", j.CalculateOutputDimensions);
  library.Resolve("jpeg_start_decompress", j.StartDecompress);
  library.Resolve("jpeg_read_scanlines", j.ReadScanlines);
  library.Resolve("jpeg_finish_decompress", j.FinishDecompress);
  library.Resolve("jpeg_destroy_decompress", j.DestroyDecompress);
  // Taken after the last Resolve, since any of the lookups may be the one that sets the message.
  j.Error = library.Error();
  return j;
}

}  // namespace

const TJpegLibrary& JpegLibrary() {
  // A failed load is kept as well: later calls return the same Error without trying again.
  static const TJpegLibrary library = LoadJpegLibrary();
  return library;
}

}  // namespace korvane
