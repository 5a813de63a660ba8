#pragma once
// The settings files of the linear and planar arrays, "larray.ini" (two lines)
// and "parray.ini" (three lines): text to values and back, no screen and no
// file access (the analyses read and write through the platform's file layer).
//
// Reading keeps, for each field that cannot be read or lies outside what the
// analysis takes, its default; every number is kept as the file stores it
// (as_stored), so a file written from what was read reads back to the same
// values, and is written back the same: read and write are a fixed point.
#include <string>
#include <vector>

#include "arrays/array_entries.h"

namespace miran::arrays {

struct array_settings {
    array_entries entries;
    std::string plot_type = "P";
};

const char* array_settings_name(bool planar);  // "larray.ini" or "parray.ini"

array_settings default_array_settings(bool planar);

array_settings read_array_settings(bool planar, const std::string& text);

// The file's lines, without line ends.
std::vector<std::string> array_settings_lines(const array_settings& s);

// What the file would read back as: a value an Esc left outside the domain (a
// refused entry) at its default. The analyses write this, so the file on disk
// reads back as it was written.
array_settings settled(const array_settings& s);

// Every number of the entries as the file would store it; the screens apply it
// to what is typed, so a session computes with what the next one reads.
void keep_as_stored(array_entries& e);

// A text the quoted form of the files can hold and give back: no double quote
// (there is no escape), no line end and no end-of-file mark.
bool storable_text(const std::string& text);

}  // namespace miran::arrays
