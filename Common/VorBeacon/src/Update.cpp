/*
 * Fetches an update file and hands it to the desktop only after its signature has verified. The
 * address comes from `GetBeaconFileURL`; the file and its detached signature are downloaded into a
 * fresh temporary folder, checked with OpenSSL against one publisher certificate, and only then
 * opened. The order matters: opening is the last step, and a failed download or check removes the
 * folder first. Failures found here are recorded through `SetErrorString` with one shared message
 * and a differing number, while those of the address lookup and the file download go back as their
 * own result.
 */
#include "Common/VorBeacon/Beacon.h"

#include "Module.h"
#include "Strings.h"

#include "Platform/win32/Format.h"
#include "Platform/win32/UserFolders.h"
#include "Platform/win32/Utf.h"
#include "Platform/windows/DesktopOpen.h"

#include <openssl/bio.h>
#include <openssl/cms.h>
#include <openssl/err.h>
#include <openssl/pem.h>
#include <openssl/x509.h>

#include <cerrno>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

namespace
{
// Setting that names a PEM file; when it is set, that certificate replaces the built-in one.
constexpr const char16_t* kPublisherValue = u"BeaconPublisherCertificate";
constexpr const char16_t* kSignatureSuffix = u".p7s";
// `mkdtemp` needs the six trailing X characters and overwrites them with a unique ending.
constexpr const char* kUpdateFolderPattern = "VorBeaconUpdate-XXXXXX";
constexpr const char* kUpdateName = "update";
// Recorded with the failure when the signature does not verify.
constexpr int kSignatureRefused = 0;
// The shell's result when nothing opens the file (no association).
constexpr int kNoProgramForFile = 31;

// The maker's code-signing certificate.
constexpr const char* kMakerCertificate = R"(-----BEGIN CERTIFICATE-----
MIIBxzCCAW2gAwIBAgIUZpTQ1Lw7naaDWm0EYnjPQ3C2NNQwCgYIKoZIzj0EAwIw
OTEUMBIGA1UECgwLVm9yIFN5c3RlbXMxITAfBgNVBAMMGFZvciBTeXN0ZW1zIENv
ZGUgU2lnbmluZzAeFw0yNjEyMTgwMTU5MjZaFw0zNjEyMTUwMTU5MjZaMDkxFDAS
BgNVBAoMC1ZvciBTeXN0ZW1zMSEwHwYDVQQDDBhWb3IgU3lzdGVtcyBDb2RlIFNp
Z25pbmcwWTATBgcqhkjOPQIBBggqhkjOPQMBBwNCAAT42T+nSy+ndHc7HM2FiHlO
S41X0u9zMtCufdcg8FZxC4kaI/K0Wh1JGnxfcUB8QElxYm6U0NzbuQXA+6oD/80T
o1MwUTAdBgNVHQ4EFgQUIR/j9v5/eAZ8nXSogArUXv8Ds3MwHwYDVR0jBBgwFoAU
IR/j9v5/eAZ8nXSogArUXv8Ds3MwDwYDVR0TAQH/BAUwAwEB/zAKBggqhkjOPQQD
AgNIADBFAiBlE5RyJD/pEv79RKzyAMsVSLIYugi8z4TlSsF6UKlDHwIhALkSX2n7
V2j9rQJ4WTdU31PlH5QMwAkViDCfPN0PHaQM
-----END CERTIFICATE-----
)";

// A file that can't be read gives an empty string. For the certificate and the signature alike
// that ends in refusal, since neither parses from empty input. Binary mode keeps the DER bytes
// unchanged.
std::string ReadWhole(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

// The free function is a template argument, so the pointers stay the size of a raw one. It must
// return void, which is why `BIO_free_all` is used and not `BIO_free`, which returns an int.
template <class T, void (*Free)(T*)> struct OpenSslDeleter
{
    void operator()(T* object) const { Free(object); }
};
using BioPtr = std::unique_ptr<BIO, OpenSslDeleter<BIO, BIO_free_all>>;
using X509Ptr = std::unique_ptr<X509, OpenSslDeleter<X509, X509_free>>;
using StorePtr = std::unique_ptr<X509_STORE, OpenSslDeleter<X509_STORE, X509_STORE_free>>;
using CmsPtr = std::unique_ptr<CMS_ContentInfo, OpenSslDeleter<CMS_ContentInfo, CMS_ContentInfo_free>>;

// Whether the detached CMS signature (DER) over the file verifies
// with a signer whose certificate chains to the publisher's.
bool SignedByPublisher(const std::string& file, const std::string& signature, const std::string& publisherPem)
{
    BioPtr publisherBio(BIO_new_mem_buf(publisherPem.data(), static_cast<int>(publisherPem.size())));
    X509Ptr publisher(PEM_read_bio_X509(publisherBio.get(), nullptr, nullptr, nullptr));
    if (!publisher)
        return false;
    BioPtr signatureBio(BIO_new_mem_buf(signature.data(), static_cast<int>(signature.size())));
    CmsPtr cms(d2i_CMS_bio(signatureBio.get(), nullptr));
    if (!cms)
        return false;
    // A new store holds no system roots, so this one certificate is the sole trust anchor. The
    // store takes its own reference, and both smart pointers may free theirs.
    StorePtr store(X509_STORE_new());
    if (!store || X509_STORE_add_cert(store.get(), publisher.get()) != 1)
        return false;
    BioPtr data(BIO_new_file(file.c_str(), "rb"));
    if (!data)
        return false;
    // The signer's certificate must come inside the CMS structure, as no extra ones are passed.
    // The content is read from `data` because the signature is detached, and `CMS_BINARY` keeps
    // line endings from being translated before hashing.
    const bool verified = CMS_verify(cms.get(), nullptr, store.get(), data.get(), nullptr, CMS_BINARY) == 1;
    ERR_clear_error();
    return verified;
}
} // namespace

typBCResult CBeacon::UpdateBeacon(HWND)
{
    CStdStrW url;
    if (const typBCResult result = GetBeaconFileURL(&url); result != BC_OK)
        return result;
    // An empty address means there is nothing to fetch, which counts as success; no folder has
    // been made yet.
    if (url.empty())
        return BC_OK;
    std::string folder = win32::UserTempDir() + "/" + kUpdateFolderPattern;
    if (!::mkdtemp(folder.data()))
    {
        SetErrorString(BC_GENERALERROR, win32::Format(beacon::LoadText(beacon::IDS_UPDATE_FAILED).c_str(), errno).c_str());
        return BC_GENERALERROR;
    }
    // The file keeps the name the address ends in, so that the desktop knows its kind.
    std::string name = beacon::Narrow(url.substr(url.find_last_of(u'/') + 1));
    // Cuts a query or fragment: "setup.bin?v=2" becomes "setup.bin". Without either, the whole
    // name stays.
    name = name.substr(0, name.find_first_of("?#"));
    // An address ending in a slash leaves no name, and the dot names would mean the folder itself
    // or its parent.
    if (name.empty() || name == "." || name == "..")
        name = kUpdateName;
    const std::string file = folder + "/" + name;
    const std::string signature = file + beacon::Narrow(kSignatureSuffix);
    if (const typBCResult result = DownloadURL(url.c_str(), beacon::Widen(file).c_str(), nullptr); result != BC_OK)
    {
        std::error_code ignored;
        std::filesystem::remove_all(folder, ignored);
        return result;
    }
    std::u16string publisherFile = beacon::ReadProductString(appInfo, kPublisherValue);
    const std::string publisher = publisherFile.empty() ? std::string(kMakerCertificate) : ReadWhole(beacon::Narrow(publisherFile));
    const typBCResult signatureResult =
        DownloadURL((url + kSignatureSuffix).c_str(), beacon::Widen(signature).c_str(), nullptr);
    if (signatureResult != BC_OK || !SignedByPublisher(file, ReadWhole(signature), publisher))
    {
        // Never opened: the file goes again.
        std::error_code ignored;
        std::filesystem::remove_all(folder, ignored);
        SetErrorString(BC_GENERALERROR,
                       win32::Format(beacon::LoadText(beacon::IDS_UPDATE_FAILED).c_str(), kSignatureRefused).c_str());
        return BC_OK;
    }
    // The folder stays on this path, because the program that opens the file may still be reading
    // it after the return.
    if (!win::OpenFileExternally(beacon::Widen(file).c_str()))
        SetErrorString(BC_GENERALERROR,
                       win32::Format(beacon::LoadText(beacon::IDS_UPDATE_FAILED).c_str(), kNoProgramForFile).c_str());
    return BC_OK;
}
