#pragma once
// The field scene's exit requests that leave room play for the world map, the save slots, the
// title or a reload of the current slot (2, 6, 7, 8, 11).

struct vqEventExit;

// Sets `handled` for those types and gives whether the request was carried out.
bool executeSaveRequest(const vqEventExit& exit, bool& handled);
