// PNG bytes through the Windows Imaging Component, and files through CreateFileA.
#include "platform/png_writer.h"

#include "platform/winapi.h"

#include <wincodec.h>

#include <string>
#include <vector>

namespace {

// Releases a COM interface when it goes out of scope.
template <class T> struct ComRef {
    // Null until a call fills it through out(). The destructor releases what is here, so a copied
    // ComRef would release the same interface twice; out() releases nothing and is meant for an
    // empty one.
    T* p = nullptr;
    ~ComRef() {
        if (p)
            p->Release();
    }
    T** out() { return &p; }
    T* operator->() const { return p; }
};

// True means failure, so a chain of !failed(...) joined by && stops at the first step that fails
// and error names that step, as in "adding the frame failed (0x80004005)". Success codes other
// than S_OK pass, and error is left alone.
bool failed(HRESULT result, const char* what, std::string& error) {
    if (SUCCEEDED(result))
        return false;
    char code[16];
    wsprintfA(code, "%08lX", static_cast<unsigned long>(result));
    error = std::string(what) + " failed (0x" + code + ")";
    return true;
}

std::string systemMessage(DWORD code) {
    char text[256] = {};
    // Inserts are ignored because no arguments are passed for placeholders such as %1. If there is
    // no text or it does not fit, length is 0 and the result is the bare number, such as "error
    // 5".
    const DWORD length = FormatMessageA(FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS,
                                        nullptr, code, 0, text, sizeof text, nullptr);
    std::string message(text, length);
    while (!message.empty() && (message.back() == '\n' || message.back() == '\r'))
        message.pop_back();
    return message.empty() ? "error " + std::to_string(code) : message;
}

} // namespace

// The picture is encoded into a stream in memory.
bool encodePng(int width, int height, const std::uint8_t* rgbTopDown,
               std::vector<std::uint8_t>& png, std::string& error) {
    const HRESULT init = CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED);
    // A failed call, as on a thread already in the other apartment model, added nothing to the
    // count and must not be balanced below. It is not an error here: creating the factory shows
    // whether COM can be used.
    const bool uninitialize = SUCCEEDED(init); // S_FALSE too: the count went up
    bool ok = false;
    {
        // These live in an inner block so that they are released before CoUninitialize, which may
        // unload the code behind them.
        ComRef<IWICImagingFactory> factory;
        ComRef<IStream> memory;
        ComRef<IWICBitmapEncoder> encoder;
        ComRef<IWICBitmapFrameEncode> frame;
        ComRef<IPropertyBag2> options;
        WICPixelFormatGUID format = GUID_WICPixelFormat24bppBGR;
        // The imaging component takes blue, green, red: the rows are copied over.
        const UINT stride = UINT(width) * 3;
        std::vector<BYTE> bgr(std::size_t(stride) * UINT(height));
        // Rows are packed without padding, top row first, so the whole picture is one run of
        // triples: 2 x 1 pixels are 6 bytes, with i at 0 and 3. Red 255, 0, 0 becomes 0, 0, 255.
        for (std::size_t i = 0; i < bgr.size(); i += 3) {
            bgr[i] = rgbTopDown[i + 2];
            bgr[i + 1] = rgbTopDown[i + 1];
            bgr[i + 2] = rgbTopDown[i];
        }
        ok = !failed(CoCreateInstance(CLSID_WICImagingFactory, nullptr, CLSCTX_INPROC_SERVER,
                                      IID_PPV_ARGS(factory.out())),
                     "creating the imaging factory", error) &&
             !failed(CreateStreamOnHGlobal(nullptr, TRUE, memory.out()), "creating a stream",
                     error) &&
             !failed(factory->CreateEncoder(GUID_ContainerFormatPng, nullptr, encoder.out()),
                     "creating the PNG encoder", error) &&
             !failed(encoder->Initialize(memory.p, WICBitmapEncoderNoCache),
                     "starting the PNG encoder", error) &&
             !failed(encoder->CreateNewFrame(frame.out(), options.out()), "adding the frame",
                     error) &&
             !failed(frame->Initialize(options.p), "starting the frame", error) &&
             !failed(frame->SetSize(UINT(width), UINT(height)), "sizing the frame", error) &&
             !failed(frame->SetPixelFormat(&format), "setting the pixel format", error);
        // SetPixelFormat succeeds even when it picks another format and writes that one back into
        // format; the rows would then be read with the wrong layout.
        if (ok && format != GUID_WICPixelFormat24bppBGR) {
            error = "the encoder does not take 24-bit pixels";
            ok = false;
        }
        // The frame must be committed before the encoder, and the stream holds a finished picture
        // only after both.
        ok = ok &&
             !failed(frame->WritePixels(UINT(height), stride, UINT(bgr.size()), bgr.data()),
                     "writing the pixels", error) &&
             !failed(frame->Commit(), "finishing the frame", error) &&
             !failed(encoder->Commit(), "finishing the picture", error);
        HGLOBAL bytes = nullptr;
        // The memory still belongs to the stream, which frees it on its last release, so the bytes
        // are copied out while the stream lives and the handle is not freed here.
        ok = ok && !failed(GetHGlobalFromStream(memory.p, &bytes), "reading the stream", error);
        if (ok) {
            const SIZE_T size = GlobalSize(bytes);
            const auto* data = static_cast<const BYTE*>(GlobalLock(bytes));
            png.assign(data, data + (data ? size : 0));
            GlobalUnlock(bytes);
        }
    }
    if (uninitialize)
        CoUninitialize();
    return ok;
}

FileWrite writeFileBytes(const std::string& path, bool onlyNew, std::span<const std::uint8_t> bytes,
                         std::string& error) {
    // A link (a reparse point) is not replaced through: its target may lie anywhere.
    const DWORD attributes = GetFileAttributesA(path.c_str());
    if (!onlyNew && attributes != INVALID_FILE_ATTRIBUTES &&
        (attributes & FILE_ATTRIBUTE_REPARSE_POINT) != 0) {
        error = "the name is a link";
        return FileWrite::notWritten;
    }
    // CREATE_NEW fails on a name that exists, so that case needs no link test above; CREATE_ALWAYS
    // empties an existing file at once, before a byte is written.
    const DWORD disposition = onlyNew ? CREATE_NEW : CREATE_ALWAYS;
    HANDLE file = CreateFileA(path.c_str(), GENERIC_WRITE, 0, nullptr, disposition,
                              FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE) {
        // Kept first, since the attribute query below may replace the last error. That query
        // counts an existing name as taken even when the system refused it with another code.
        const DWORD code = GetLastError();
        if (onlyNew && (code == ERROR_FILE_EXISTS || code == ERROR_ALREADY_EXISTS ||
                        GetFileAttributesA(path.c_str()) != INVALID_FILE_ATTRIBUTES))
            return FileWrite::nameTaken;
        error = systemMessage(code);
        return FileWrite::notWritten;
    }
    // Asked while the handle is open, for the last line: only a file on disk can be left behind
    // with part of the bytes.
    const bool regular = GetFileType(file) == FILE_TYPE_DISK;
    DWORD written = 0;
    bool ok = WriteFile(file, bytes.data(), DWORD(bytes.size()), &written, nullptr) &&
              written == bytes.size();
    if (!ok)
        error = systemMessage(GetLastError());
    // A full disk may show only when the file is closed.
    if (!CloseHandle(file) && ok) {
        error = systemMessage(GetLastError());
        ok = false;
    }
    if (ok)
        return FileWrite::written;
    // A file cut short is not removed here; the different result tells the caller that it exists.
    return regular ? FileWrite::cutShort : FileWrite::notWritten;
}
