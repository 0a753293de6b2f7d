// Pictures saved as PNG files.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <vector>

// Writes 8-bit RGB rows, first row = top of the picture. False with a reason on failure; a
// failure leaves no file at the path (a device or a pipe there stays). A link at the path is
// not followed (O_NOFOLLOW; a reparse point on Windows): it fails, and the target stays.
bool writePng(const std::string& path, int width, int height, const std::uint8_t* rgbTopDown,
              std::string& error);

// What writeNewPng did.
enum class NewPng { written, nameTaken, failed };

// Writes as writePng does, but only into a file that it creates itself: a name that anything
// takes already (a file, a folder, a link, even one to nothing) is left as it is and gives
// nameTaken, without a reason. Linux: open with O_CREAT | O_EXCL | O_NOFOLLOW, mode 0644 as the
// umask allows; Windows: CreateFile with CREATE_NEW.
NewPng writeNewPng(const std::string& path, int width, int height, const std::uint8_t* rgbTopDown,
                   std::string& error);

// The system's part, under what both systems share (png_writer.cpp: the checks of the picture,
// every text but the system's own reasons, and the clean-up after a failure).

// The PNG bytes of a picture of at least one pixel; false with the encoder's reason.
bool encodePng(int width, int height, const std::uint8_t* rgbTopDown,
               std::vector<std::uint8_t>& png, std::string& error);

// What putting the bytes into a file did.
enum class FileWrite {
    written,
    nameTaken,  // only a new file was asked for, and something takes the name
    notWritten, // nothing was written: the file could not be opened, or is no regular file
    cutShort,   // a regular file was opened and holds what was written before the failure
};

// Opens path for writing (a new file only with onlyNew, as writeNewPng says; else created or
// replaced), writes the bytes and closes it; error holds the system's reason unless written.
FileWrite writeFileBytes(const std::string& path, bool onlyNew, std::span<const std::uint8_t> bytes,
                         std::string& error);

// writePng (onlyNew false) and writeNewPng (true) over the given way of putting bytes into a
// file, so that a test can make the file fail halfway through.
using FileWriter = FileWrite (*)(const std::string& path, bool onlyNew,
                                 std::span<const std::uint8_t> bytes, std::string& error);
NewPng writePngFile(const std::string& path, bool onlyNew, int width, int height,
                    const std::uint8_t* rgbTopDown, std::string& error,
                    FileWriter write = writeFileBytes);
