// The one subscriber to the window's drag events, started once by the root view: it routes each drop
// to a picture, a tool path or registration.

import { useEffect } from 'react';
import * as commands from '../lib/commands';
import { currentThumbnailPreset } from '../lib/settings';
import { useLatest } from './state';
import { customImageSize, imageFileToWebp } from '../lib/canvas-images';
import {
  createDropRouter,
  findDropTarget,
  type DropDecision,
  type DropTarget,
  type ToolKey,
} from '../model/drop-router';

/** What a routed drop changes in the root view. */
export interface DropRouting {
  setDragging(on: boolean): void;
  addDroppedPaths(paths: readonly string[]): Promise<void>;
  reloadLibrary(): Promise<void>;
  reloadTags(): Promise<void>;
  loadFolderThumbnails(): Promise<void>;
  renewRefreshKey(): void;
  /** Stores the tool's path and validates it as typed input would. */
  setToolPath(tool: ToolKey, path: string): void;
}

/** An image file as the target's picture: an item's thumbnail at the current preset, else a card image. */
async function setPicture(routing: DropRouting, target: DropTarget, path: string): Promise<void> {
  if (target.kind === 'video') {
    const preset = currentThumbnailPreset();
    const image = await imageFileToWebp(path, {
      width: preset.width,
      height: preset.height,
      quality: preset.canvasQuality,
    });
    await commands.saveFrameAsThumbnail(target.key, image, true);
    await routing.reloadLibrary();
  } else if (target.kind === 'folder') {
    await commands.setFolderThumbnail(target.key, await imageFileToWebp(path, customImageSize));
    await routing.loadFolderThumbnails();
  } else {
    await commands.setTagThumbnail(target.key, await imageFileToWebp(path, customImageSize));
    await routing.reloadTags();
  }
  routing.renewRefreshKey();
}

export async function performDrop(routing: DropRouting, decision: DropDecision): Promise<void> {
  if (decision.kind === 'register') {
    await routing.addDroppedPaths(decision.paths);
    return;
  }
  routing.setDragging(false);
  switch (decision.kind) {
    case 'tool':
      // Only a program may become a tool path: a document dropped here would otherwise be run by the check.
      if (await commands.isExecutableFile(decision.path).catch(() => false))
        routing.setToolPath(decision.tool, decision.path);
      return;
    case 'picture':
      try {
        await setPicture(routing, decision.target, decision.path);
      } catch (error) {
        console.error('Failed to set thumbnail via drop:', error);
      }
      return;
    case 'too-short':
      console.info(`[drop] ignored thumbnail drop (dwell ${Math.round(decision.dwellMs)}ms < 400ms)`);
      return;
    case 'nothing':
      return;
  }
}

export function useDropRouter(routing: DropRouting): void {
  const latest = useLatest(routing);
  useEffect(() => {
    const router = createDropRouter({
      targetAt: findDropTarget,
      now: () => Date.now(),
      setDragging: (on) => latest.current.setDragging(on),
      act: (decision) => performDrop(latest.current, decision),
    });
    const stops = [
      commands.onDropEnter(router.enter),
      commands.onDropOver(router.over),
      commands.onDropLeave(() => router.leave()),
      commands.onDrop((files) => void router.drop(files)),
    ];
    return () => stops.forEach((stop) => stop());
  }, [latest]);
}
