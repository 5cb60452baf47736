// The results grid as plain data: a header row and up to 32766 data rows of
// three CP932 byte strings (file name, full path, block name).
#pragma once
