// PNG files through the Windows Imaging Component, encoded in memory and then written.
#include "platform/png_writer.h"

#include "platform/winapi.h"

#include <wincodec.h>

#include <string>
#include <vector>

namespace {

// Releases a COM interface when it goes out of scope.
template <class T> struct ComRef {
    T* p = nullptr;
    ~ComRef() {
        if (p)
            p->Release();
    }
    T** out() { return &p; }
    T* operator->() const { return p; }
};

bool failed(HRESULT result, const char* what, std::string& error) {
    if (SUCCEEDED(result))
        return false;
    char code[16];
    wsprintfA(code, "%08lX", static_cast<unsigned long>(result));
    error = std::string(what) + " failed (0x" + code + ")";
    return true;
}

// The PNG bytes of the picture, encoded in memory; false with a reason.
bool encodePng(int width, int height, const std::uint8_t* rgbTopDown, std::vector<BYTE>& png,
               std::string& error) {
    if (width <= 0 || height <= 0 || !rgbTopDown || width > 0x7FFFFFFF / 3 / height) {
        error = "no picture to write";
        return false;
    }
    const HRESULT init = CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED);
    const bool uninitialize = SUCCEEDED(init); // S_FALSE too: the count went up
    bool ok = false;
    {
        ComRef<IWICImagingFactory> factory;
        ComRef<IStream> memory;
        ComRef<IWICBitmapEncoder> encoder;
        ComRef<IWICBitmapFrameEncode> frame;
        ComRef<IPropertyBag2> options;
        WICPixelFormatGUID format = GUID_WICPixelFormat24bppBGR;
        // The imaging component takes blue, green, red: the rows are copied over.
        const UINT stride = UINT(width) * 3;
        std::vector<BYTE> bgr(std::size_t(stride) * UINT(height));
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
        if (ok && format != GUID_WICPixelFormat24bppBGR) {
            error = "the PNG encoder does not take 24-bit pixels";
            ok = false;
        }
        ok = ok &&
             !failed(frame->WritePixels(UINT(height), stride, UINT(bgr.size()), bgr.data()),
                     "writing the pixels", error) &&
             !failed(frame->Commit(), "finishing the frame", error) &&
             !failed(encoder->Commit(), "finishing the picture", error);
        HGLOBAL bytes = nullptr;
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

std::string systemMessage(DWORD code) {
    char text[256] = {};
    const DWORD length = FormatMessageA(FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS,
                                        nullptr, code, 0, text, sizeof text, nullptr);
    std::string message(text, length);
    while (!message.empty() && (message.back() == '\n' || message.back() == '\r'))
        message.pop_back();
    return message.empty() ? "error " + std::to_string(code) : message;
}

// Writes the bytes into the file that CreateFileA opens with the disposition.
NewPng writeFile(const std::string& path, DWORD disposition, const std::vector<BYTE>& png,
                 std::string& error) {
    HANDLE file = CreateFileA(path.c_str(), GENERIC_WRITE, 0, nullptr, disposition,
                              FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE) {
        const DWORD code = GetLastError();
        if (disposition == CREATE_NEW &&
            (code == ERROR_FILE_EXISTS || code == ERROR_ALREADY_EXISTS ||
             GetFileAttributesA(path.c_str()) != INVALID_FILE_ATTRIBUTES))
            return NewPng::nameTaken;
        error = systemMessage(code);
        return NewPng::failed;
    }
    DWORD written = 0;
    const bool ok =
        WriteFile(file, png.data(), DWORD(png.size()), &written, nullptr) && written == png.size();
    if (!ok)
        error = systemMessage(GetLastError());
    CloseHandle(file);
    return ok ? NewPng::written : NewPng::failed;
}

} // namespace

bool writePng(const std::string& path, int width, int height, const std::uint8_t* rgbTopDown,
              std::string& error) {
    std::vector<BYTE> png;
    return encodePng(width, height, rgbTopDown, png, error) &&
           writeFile(path, CREATE_ALWAYS, png, error) == NewPng::written;
}

NewPng writeNewPng(const std::string& path, int width, int height, const std::uint8_t* rgbTopDown,
                   std::string& error) {
    std::vector<BYTE> png;
    if (!encodePng(width, height, rgbTopDown, png, error))
        return NewPng::failed;
    return writeFile(path, CREATE_NEW, png, error);
}
