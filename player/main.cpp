// OrvelloPlayer: builds a beat-matched mix from the song collection and plays it.
#include "player/program/player_startup.h"

int main(int argc, char** argv) { return PlayerMain(argc, argv); }
