/*
 * Carries execute commands from clients to services in the same process, looking up integer
 * handles in the maps below. A client initializes to get an instance id, makes string handles for
 * service and topic, connects, sends transactions on the conversation and finally uninitializes.
 * Strings and conversations record their owning instance, so uninitializing can drop them
 * together. All ids come from one counter that starts at 1, leaving 0 to mean failure. The maps
 * have no lock, so callers must not use them from several threads at once.
 */
#include "setup/dde.h"

#include "flyer/ascii.h"

#include <cctype>
#include <map>

namespace porchlit {

namespace {

struct Instance {
    PFNCALLBACK Callback = nullptr;
};

struct StringHandle {
    std::uint32_t Owner = 0;
    std::string Text;
};

struct Conversation {
    std::uint32_t Owner = 0;
    std::string Topic;
    // Weak, so an open conversation does not keep an unregistered service alive.
    std::weak_ptr<DdeService> Service;
};

std::map<std::uint32_t, Instance> Instances;
std::map<HSZ, StringHandle> Strings;
std::map<HCONV, Conversation> Conversations;
std::map<std::string, std::shared_ptr<DdeService>> Services;
std::uint32_t NextId = 1;

// Does nothing for an instance that is already gone. The callback may call back into this layer,
// so callers finish with their iterators first.
void Notify(std::uint32_t instance, unsigned type, HCONV conversation) {
    auto it = Instances.find(instance);
    if (it != Instances.end() && it->second.Callback)
        it->second.Callback(type, 0, conversation, 0, 0, 0, 0, 0);
}

// A handle made by another instance counts as unknown.
const std::string* Text(std::uint32_t instance, HSZ handle) {
    auto it = Strings.find(handle);
    return it != Strings.end() && it->second.Owner == instance ? &it->second.Text : nullptr;
}

} // namespace

unsigned DdeInitialize(std::uint32_t* instance, PFNCALLBACK callback, std::uint32_t, std::uint32_t reserved) {
    if (!instance || !callback || reserved != 0)
        return DMLERR_INVALIDPARAMETER;
    *instance = NextId++;
    Instances[*instance] = Instance{callback};
    return DMLERR_NO_ERROR;
}

HSZ DdeCreateStringHandle(std::uint32_t instance, const char* text, int) {
    if (!Instances.count(instance) || !text)
        return 0;
    const HSZ handle = NextId++;
    Strings[handle] = StringHandle{instance, text};
    return handle;
}

bool DdeFreeStringHandle(std::uint32_t instance, HSZ handle) {
    auto it = Strings.find(handle);
    if (it == Strings.end() || it->second.Owner != instance)
        return false;
    Strings.erase(it);
    return true;
}

HCONV DdeConnect(std::uint32_t instance, HSZ service, HSZ topic, const void*) {
    const std::string* serviceName = Text(instance, service);
    const std::string* topicName = Text(instance, topic);
    if (!serviceName || !topicName)
        return 0;
    // Registration folds the name the same way; the topic reaches the service with its case
    // unchanged.
    auto it = Services.find(ToUpper(*serviceName));
    if (it == Services.end() || !it->second->Connect(*topicName))
        return 0;
    const HCONV conversation = NextId++;
    Conversations[conversation] = Conversation{instance, *topicName, it->second};
    return conversation;
}

HDDEDATA DdeClientTransaction(const unsigned char* data, std::uint32_t length, HCONV conversation, HSZ, unsigned format,
                              unsigned type, std::uint32_t, std::uint32_t* result) {
    if (result)
        *result = 0;
    auto it = Conversations.find(conversation);
    if (it == Conversations.end() || type != XTYP_EXECUTE || format != CF_TEXT || !data)
        return 0;
    // The shared pointer keeps the service alive through Execute even if it is unregistered
    // meanwhile.
    auto service = it->second.Service.lock();
    if (!service)
        return 0;
    // The text ends at its terminator, if the length takes one in.
    std::string command(reinterpret_cast<const char*>(data), length);
    // Five bytes holding "Open" and a terminator give "Open"; without a terminator the full length
    // is the command.
    if (const auto nul = command.find('\0'); nul != std::string::npos)
        command.resize(nul);
    // Read before the call, since the service may end this conversation from inside Execute and
    // the iterator would then be invalid in the handler.
    const std::uint32_t owner = it->second.Owner;
    try {
        return service->Execute(it->second.Topic, command) ? 1 : 0;
    } catch (...) {
        // A refusal and an exception both return 0; only the exception also reaches the client's
        // callback.
        Notify(owner, XTYP_ERROR, conversation);
        return 0;
    }
}

bool DdeDisconnect(HCONV conversation) {
    return Conversations.erase(conversation) > 0;
}

bool DdeUninitialize(std::uint32_t instance) {
    if (!Instances.erase(instance))
        return false;
    // The conversations go without a disconnect callback, as their instance is already erased.
    for (auto it = Conversations.begin(); it != Conversations.end();)
        it = it->second.Owner == instance ? Conversations.erase(it) : std::next(it);
    for (auto it = Strings.begin(); it != Strings.end();)
        it = it->second.Owner == instance ? Strings.erase(it) : std::next(it);
    return true;
}

void DdeRegisterService(const std::string& name, std::shared_ptr<DdeService> service) {
    // A second registration under the same name replaces the first; conversations already open
    // still refer to the old service.
    Services[ToUpper(name)] = std::move(service);
}

void DdeUnregisterService(const std::string& name) {
    Services.erase(ToUpper(name));
}

void DdeServiceDisconnect(HCONV conversation) {
    auto it = Conversations.find(conversation);
    if (it == Conversations.end())
        return;
    const std::uint32_t owner = it->second.Owner;
    // Erased before the callback runs, so a client that disconnects from within it finds the
    // conversation already gone.
    Conversations.erase(it);
    Notify(owner, XTYP_DISCONNECT, conversation);
}

} // namespace porchlit
