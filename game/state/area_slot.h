#pragma once
// The area banner's part of a saved game: its 16-byte area key, read from the open record at its
// position (which moves on by 16). The banner itself lives below the record layer and takes the
// bytes; the profile record reads them here.

class vqAreaName;
class vqRecordIo;

// False when the record is not open or fewer than 16 bytes are left; the banner is then unchanged.
bool readAreaNameSlot(vqRecordIo& record, vqAreaName& banner);
