#include "phoneview/pages.h"
