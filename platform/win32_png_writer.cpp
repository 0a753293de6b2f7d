// PNG files through the Windows Imaging Component.
#include "platform/png_writer.h"

#include "platform/win32.h"

#include <wincodec.h>

#include <vector>

namespace {

// Releases a COM interface when it goes out of scope.
template <class T> struct ComRef {
    // Stays null until a creating call fills it, so a step that was never reached leaves nothing
    // to release.
    T* p = nullptr;
    ~ComRef() {
        if (p)
            p->Release();
    }
    // For one fill only: a second would overwrite the pointer without releasing the first
    // interface.
    T** out() { return &p; }
    T* operator->() const { return p; }
};

// Returns true on failure, so callers chain steps as !failed(...) && ...; error is written only
// then. Access denied while opening gives "opening the file failed (0x80070005)".
bool failed(HRESULT result, const char* what, std::string& error) {
    if (SUCCEEDED(result))
        return false;
    char code[16];
    wsprintfA(code, "%08lX", static_cast<unsigned long>(result));
    error = std::string(what) + " failed (0x" + code + ")";
    return true;
}

// The path in UTF-16, as the imaging component takes it; the bytes are the ANSI code page's.
std::wstring widePath(const std::string& path) {
    // The -1 makes the length count the terminator: "a.png" gives 6, and the last resize brings it
    // back to 5. A failed conversion gives 0, which ends as an empty path.
    const int length = MultiByteToWideChar(CP_ACP, 0, path.c_str(), -1, nullptr, 0);
    std::wstring wide(length > 0 ? std::size_t(length) : 1, L'\0');
    if (length > 0)
        MultiByteToWideChar(CP_ACP, 0, path.c_str(), -1, wide.data(), length);
    wide.resize(wide.size() - 1);
    return wide;
}

} // namespace

bool writePng(const std::string& path, int width, int height, const std::uint8_t* rgbTopDown,
              std::string& error) {
    // Dividing instead of multiplying keeps the size check itself from overflowing, and the
    // earlier tests rule out a zero height. At height 30000 the widest picture is 23860, so that
    // the byte count fits 31 bits.
    if (width <= 0 || height <= 0 || !rgbTopDown || width > 0x7FFFFFFF / 3 / height) {
        error = "no picture to write";
        return false;
    }
    // This fails when the thread already runs COM in another mode. COM is usable then, so the work
    // goes on, but the count did not go up and must not be lowered at the end.
    const HRESULT init = CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED);
    const bool uninitialize = SUCCEEDED(init); // S_FALSE too: the count went up
    bool ok = false;
    {
        // The inner block releases these interfaces before CoUninitialize runs.
        ComRef<IWICImagingFactory> factory;
        ComRef<IWICStream> stream;
        ComRef<IWICBitmapEncoder> encoder;
        ComRef<IWICBitmapFrameEncode> frame;
        ComRef<IPropertyBag2> options;
        WICPixelFormatGUID format = GUID_WICPixelFormat24bppBGR;
        // The imaging component takes blue, green, red: the rows are copied over.
        const UINT stride = UINT(width) * 3;
        std::vector<BYTE> bgr(std::size_t(stride) * UINT(height));
        // Swaps the first and third byte of each pixel: 10, 20, 30 becomes 30, 20, 10. Rows have
        // no padding, so one loop covers the whole picture.
        for (std::size_t i = 0; i < bgr.size(); i += 3) {
            bgr[i] = rgbTopDown[i + 2];
            bgr[i + 1] = rgbTopDown[i + 1];
            bgr[i + 2] = rgbTopDown[i];
        }
        const std::wstring file = widePath(path);
        // Each step needs what the ones before it made; && stops at the first failure, whose text
        // stays in error.
        ok = !failed(CoCreateInstance(CLSID_WICImagingFactory, nullptr, CLSCTX_INPROC_SERVER,
                                      IID_PPV_ARGS(factory.out())),
                     "creating the imaging factory", error) &&
             !failed(factory->CreateStream(stream.out()), "creating a stream", error) &&
             !failed(stream->InitializeFromFilename(file.c_str(), GENERIC_WRITE),
                     "opening the file", error) &&
             !failed(factory->CreateEncoder(GUID_ContainerFormatPng, nullptr, encoder.out()),
                     "creating the PNG encoder", error) &&
             !failed(encoder->Initialize(stream.p, WICBitmapEncoderNoCache),
                     "starting the PNG encoder", error) &&
             !failed(encoder->CreateNewFrame(frame.out(), options.out()), "adding the frame",
                     error) &&
             !failed(frame->Initialize(options.p), "starting the frame", error) &&
             !failed(frame->SetSize(UINT(width), UINT(height)), "sizing the frame", error) &&
             !failed(frame->SetPixelFormat(&format), "setting the pixel format", error);
        // SetPixelFormat can succeed and yet put a different format, the nearest it supports, into
        // this variable. Writing the BGR bytes under that format would garble the picture.
        if (ok && format != GUID_WICPixelFormat24bppBGR) {
            error = "the PNG encoder does not take 24-bit pixels";
            ok = false;
        }
        // The order is fixed: the pixels, then the frame's commit, then the encoder's, which
        // completes the file.
        ok = ok &&
             !failed(frame->WritePixels(UINT(height), stride, UINT(bgr.size()), bgr.data()),
                     "writing the pixels", error) &&
             !failed(frame->Commit(), "finishing the frame", error) &&
             !failed(encoder->Commit(), "finishing the file", error);
    }
    if (uninitialize)
        CoUninitialize();
    return ok;
}
