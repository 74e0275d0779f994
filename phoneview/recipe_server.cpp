#include "phoneview/recipe_server.h"
