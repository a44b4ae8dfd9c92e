#pragma once
// The arcade route map between two battles.
// STAND-IN: replaced by the arcade route map screen; it draws nothing and stays.

int RunNextStageScene();
