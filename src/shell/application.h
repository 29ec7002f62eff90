#pragma once

// The program's name, window icon and icon theme, set once before any window exists. No
// display name is set: the window system would append it to every window's title ("Quillane
// 2.6 — Quillane"), while each window already carries a caption of its own.
void SetUpApplication();
