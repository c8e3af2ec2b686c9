/*
 * Builds the modal server list from LoginFlow.servers and carries out the choice made in it.
 * LoginFlow.shardChoice joins the two halves: opening stores the list there, and choosing takes it
 * out again, deletes the list and opens the waiting gump in its place.
 */
#include "screens/ServerChoiceList.h"

#include "app/Config.h"
#include "app/ConfigKeys.h"
#include "app/Settings.h"
#include "gump/CGumpManager.h"
#include "gump/CScrollChoiceGump.h"
#include "net/LoginBuilders.h"
#include "screens/LoginFlow.h"

#include <cstring>
#include <string>

namespace {

constexpr int kListArt = 3500;
constexpr int kStandInX = 170;
constexpr int kStandInY = 120;
constexpr int kStandInWidth = 300;
constexpr int kStandInHeight = 240;
constexpr const char* kConnectingText = "Connecting... ";

} // namespace

CScrollChoiceGump* OpenServerChoiceList(int x, int y, int width, int height, const char* heading) {
    auto* list = new CScrollChoiceGump(nullptr, kListArt, x, y, width, height, nullptr, false, false);
    if (heading) {
        // The copy stops one byte short of the buffer, so a longer heading is cut.
        std::strncpy(list->table.note, heading, sizeof list->table.note - 1);
    }
    for (const ServerTableEntry& s : LoginFlow.servers) {
        list->AddEntry(s.entryId, s.entryText.c_str(), static_cast<uint16_t>(s.entryHue));
    }
    list->Render();
    CGumpManager::AddGump(list, nullptr);
    CGumpManager::pModal = list;
    LoginFlow.shardChoice = list;
    return list;
}

CScrollChoiceGump* OpenServerChoiceListStandIn() {
    return OpenServerChoiceList(kStandInX, kStandInY, kStandInWidth, kStandInHeight, nullptr);
}

void ChooseServerEntry(int id, const char* name) {
    SetCurrentShardName(name ? name : "");
    settings.LastServerID = id;
    const std::string text = std::to_string(id);
    saveConfigDirective(ConfigKey::LastServerID, text.c_str());
    uint8_t packet[kSelectServerLength] = {};
    BuildSelectServerPacket(packet, static_cast<uint16_t>(id));
    SendOnClientSock(packet);
    CGump* list = LoginFlow.shardChoice;
    // The shared pointer is cleared before the delete, so it never refers to a deleted list. The
    // live check covers a list that was already closed some other way, which must not be deleted
    // twice.
    LoginFlow.shardChoice = nullptr;
    if (list && IsLiveGump(list)) {
        delete list;
    }
    OpenLoginWaitingGump(kConnectingText, nullptr, false, true, false);
}
