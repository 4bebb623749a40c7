// The drop-file formats as one table: the rule that picks a format by the
// end of the drop file's path, its type code, its reader and its writer.
// Start-up reads with the first row whose rule matches; the end of the call
// hands back with the writer of the type that was read. A new text format
// is its line table (line_table.h) and one row in formats.cc.
#pragma once

#include <string>
#include <vector>

#include "dropfiles/caller_record.h"
#include "dropfiles/drop_file_read.h"
#include "dropfiles/line_table.h"

namespace klinkum {

struct DropFileFormat {
  const char* name;                     // the format's file name
  DropFileKind type;
  bool (*matches)(const std::string& path);  // the upper-cased drop-file path
  // Fills a copy of the record start-up seeded from its DropFilePath; gets
  // the lines of the door's configuration file. Draws nothing, ends
  // nothing, leaves the live record alone.
  DropFileRead (*read)(const CallerRecord& seed, const std::vector<std::string>& config);
  void (*write)();                      // nullptr: nothing is handed back
  const LineFormat* lines;              // the table of a text format; nullptr for the others
};

/// The formats in the order their rules are tried.
const std::vector<DropFileFormat>& DropFileFormats();

/// The first format whose rule matches `path`; nullptr for none.
const DropFileFormat* FormatForPath(const std::string& path);

/// The row of `type`; nullptr for none.
const DropFileFormat* FormatOfType(DropFileKind type);

/// Runs the writer of TheCaller().DropFileType. False when no drop file of a
/// known type was read (nothing is written then).
bool WriteDropFile();

}  // namespace klinkum
