// The backend benchmark runs against the stand-in server.
#include "backend/StandInServer.cpp"
#include "backend/moc_StandInServer.cpp"
