// The command families and the helper they plug their rows with. Included by the family files and
// by PlugCommands.cpp only.
//
// To build a command: write its handler, a function taking the BridgeCall, in its family's file and
// add its row to that family's plugRows list. A new family is a new file with one plug function,
// declared here and listed in BridgeHandlers.cpp.
//
// Threads: main queue only.
#pragma once

#include "bridge/BridgeCommandTable.h"

#include <initializer_list>
#include <string>
#include <utility>

namespace portico::commands {

using Row = std::pair<const char*, BridgeHandler>;

// Plugs the rows in order; the first failure.
fnd::Status plugRows(BridgeCommandTable& table, std::initializer_list<Row> rows);

// One function per family file.
fnd::Status plugPageBars(BridgeCommandTable& table);
fnd::Status plugDevice(BridgeCommandTable& table);
fnd::Status plugNetwork(BridgeCommandTable& table);
fnd::Status plugPush(BridgeCommandTable& table);
fnd::Status plugOtherApps(BridgeCommandTable& table);
fnd::Status plugFace(BridgeCommandTable& table);
fnd::Status plugShare(BridgeCommandTable& table);
fnd::Status plugLoginPay(BridgeCommandTable& table);
fnd::Status plugScan(BridgeCommandTable& table);
fnd::Status plugPlace(BridgeCommandTable& table);
fnd::Status plugMedia(BridgeCommandTable& table);
fnd::Status plugSpeech(BridgeCommandTable& table);
fnd::Status plugAds(BridgeCommandTable& table);
fnd::Status plugContacts(BridgeCommandTable& table);
fnd::Status plugRecord(BridgeCommandTable& table);

} // namespace portico::commands
