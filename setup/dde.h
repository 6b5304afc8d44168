#pragma once

#include <cstdint>
#include <memory>
#include <string>

namespace porchlit {

// A small dynamic-data-exchange layer with the calls a client needs to send
// commands to a service in this process. Services register under a name;
// names compare without regard to case, as DDE's string handles do.

using HSZ = std::uint32_t;
using HCONV = std::uint32_t;
using HDDEDATA = std::uintptr_t;
using PFNCALLBACK = HDDEDATA (*)(unsigned type, unsigned format, HCONV conversation, HSZ hsz1, HSZ hsz2, HDDEDATA data,
                                 std::uint32_t data1, std::uint32_t data2);

inline constexpr unsigned DMLERR_NO_ERROR = 0;
inline constexpr unsigned DMLERR_DLL_USAGE = 0x4004;
inline constexpr unsigned DMLERR_INVALIDPARAMETER = 0x4006;
inline constexpr unsigned DMLERR_SYS_ERROR = 0x400F;

inline constexpr std::uint32_t APPCMD_CLIENTONLY = 0x10;
inline constexpr int CP_WINANSI = 1004;
inline constexpr unsigned CF_TEXT = 1;
inline constexpr unsigned XTYP_EXECUTE = 0x4050;
inline constexpr unsigned XTYP_ERROR = 0x8002;
inline constexpr unsigned XTYP_DISCONNECT = 0x80C2;
inline constexpr std::uint32_t TIMEOUT_ASYNC = 0xFFFFFFFF;

unsigned DdeInitialize(std::uint32_t* instance, PFNCALLBACK callback, std::uint32_t command, std::uint32_t reserved);
HSZ DdeCreateStringHandle(std::uint32_t instance, const char* text, int codePage);
bool DdeFreeStringHandle(std::uint32_t instance, HSZ handle);
HCONV DdeConnect(std::uint32_t instance, HSZ service, HSZ topic, const void* context);
// Returns nonzero when the service accepted the transaction.
HDDEDATA DdeClientTransaction(const unsigned char* data, std::uint32_t length, HCONV conversation, HSZ item,
                              unsigned format, unsigned type, std::uint32_t timeout, std::uint32_t* result);
bool DdeDisconnect(HCONV conversation);
bool DdeUninitialize(std::uint32_t instance);

// The server side.
class DdeService {
public:
    virtual ~DdeService() = default;
    virtual bool Connect(const std::string& topic) = 0;
    // An execute transaction's command text; false refuses it. An exception
    // is a failure of the service itself, reported to the client as an error.
    virtual bool Execute(const std::string& topic, const std::string& command) = 0;
};

void DdeRegisterService(const std::string& name, std::shared_ptr<DdeService> service);
void DdeUnregisterService(const std::string& name);
// The service ends a conversation (its client is told, as when the
// service quits).
void DdeServiceDisconnect(HCONV conversation);

} // namespace porchlit
