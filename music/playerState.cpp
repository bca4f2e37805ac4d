/*
 * Holds the player variables and can restore their load values.
 */
#include "music/playerState.h"

PlayerVariables playerVariables = playerVariablesAtLoad;

void resetPlayerVariables() { playerVariables = playerVariablesAtLoad; }
