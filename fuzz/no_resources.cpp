// The readers under test use no embedded resource: an empty resource table and string table.
#include "platform/base/resource.h"

const ResourceEntry g_resourceEntries[1] = {};
const size_t g_resourceEntryCount = 0;
const StringResourceEntry g_stringEntries[1] = {};
const size_t g_stringEntryCount = 0;
