#pragma once
// The marked-mobile list: mobiles picked out by a feature that marks them (none does yet; the
// list is kept empty and cleared when war mode is requested).
class CMobile;

struct ObjectNode {
    ObjectNode* prev = nullptr;
    ObjectNode* next = nullptr;
    CMobile* mobile = nullptr;
};

void ResetObjectNodes();
// Appends a node for the mobile and sets its marked field (null when it is listed already).
ObjectNode* AddObjectNode(CMobile* mobile);
ObjectNode* FindObjectNode(const CMobile* mobile);
// Clears the mobile's marked field, invalidates its area and unlinks the node (not freed).
void UnlinkObjectNode(ObjectNode* node);
void FreeObjectNode(ObjectNode* node);
// Unlinks and frees every node.
void FreeObjectNodes();
ObjectNode* FirstObjectNode();
