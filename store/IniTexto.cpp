#include "IniTexto.h"
