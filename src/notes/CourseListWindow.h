#pragma once
#include "notes/NoteListWindow.h"
