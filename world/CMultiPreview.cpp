#include "world/CMultiPreview.h"

CMultiPreview::CMultiPreview() = default;
CMultiPreview::~CMultiPreview() = default;
