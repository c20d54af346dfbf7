// The replay viewer of the back-log (ALT-U).
#pragma once

// Shows the held back-log page by page; returns when the user leaves.
void backlog_viewer();
