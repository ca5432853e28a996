import { StrictMode } from 'react';
import { flushSync } from 'react-dom';
import { createRoot } from 'react-dom/client';
import { App } from './App';
import { installAutomationHooks } from './lib/automation';
import './index.css';

installAutomationHooks();

const root = document.getElementById('root');
if (!root) throw new Error('The page has no #root element');
const reactRoot = createRoot(root);
// Rendered at once, so that the first effects (and with them the start-up commands) run before the
// first frame is drawn rather than after it: the library's load begins a frame's drawing sooner.
flushSync(() =>
  reactRoot.render(
    <StrictMode>
      <App />
    </StrictMode>,
  ),
);
