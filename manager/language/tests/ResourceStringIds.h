// Ids of the test program's string table; no language file of the manager uses them.
#pragma once

#define IDS_TEST_RESOURCE_ONLY 901
#define IDS_TEST_SHADOWED 902
